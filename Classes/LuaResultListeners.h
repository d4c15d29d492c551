#pragma once
// The plug-in framework's result listeners for scripts: each report becomes a call of a
// Lua function held by handler reference id (0 = none). A listener owns its ids and
// releases them when it dies; its base leaves every protocol still holding it.

#include "platform/plugin/ResultListeners.h"

// Ads results go to onResult (code, message), points to onPoints (protocol, points).
class LuaAdsListener : public plugin::AdsListener {
public:
    LuaAdsListener(int resultHandler, int pointsHandler);
    ~LuaAdsListener() override;

    void onAdsResult(plugin::AdsResultCode code, const char* msg) override;
    void onPlayerGetPoints(plugin::ProtocolAds* adsPlugin, int points) override;

    int getResultHandler() const { return m_resultHandler; }
    int getPointsHandler() const { return m_pointsHandler; }

private:
    int m_resultHandler;
    int m_pointsHandler;
};

class LuaShareResultListener : public plugin::ShareResultListener {
public:
    explicit LuaShareResultListener(int handler) : m_handler(handler) {}
    ~LuaShareResultListener() override;

    void onShareResult(plugin::ShareResultCode code, const char* msg) override;
    int getHandler() const { return m_handler; }

private:
    int m_handler;
};

class LuaSocialResultListener : public plugin::SocialListener {
public:
    explicit LuaSocialResultListener(int handler) : m_handler(handler) {}
    ~LuaSocialResultListener() override;

    void onSocialResult(plugin::SocialRetCode code, const char* msg) override;
    int getHandler() const { return m_handler; }

private:
    int m_handler;
};

// The user protocol is not handed to Lua: the function gets (code, message).
class LuaUserActionListener : public plugin::UserActionListener {
public:
    explicit LuaUserActionListener(int handler) : m_handler(handler) {}
    ~LuaUserActionListener() override;

    void onActionResult(plugin::ProtocolUser* userPlugin, plugin::UserActionResultCode code, const char* msg) override;
    int getHandler() const { return m_handler; }

private:
    int m_handler;
};
