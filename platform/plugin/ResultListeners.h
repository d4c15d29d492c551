#pragma once
// The protocols that report results to listeners, and the listener interfaces.

#include <string>

#include "platform/plugin/PluginProtocol.h"

namespace plugin {

enum AdsResultCode { kAdsReceived = 0, kAdsShown, kAdsDismissed, kPointsSpendSucceed, kPointsSpendFailed, kNetworkError, kUnknownError };
enum ShareResultCode { kShareSuccess = 0, kShareFail, kShareCancel, kShareTimeOut };
enum SocialRetCode { kScoreSubmitSucceed = 1, kScoreSubmitfail, kAchUnlockSucceed, kAchUnlockFail };
enum UserActionResultCode { kLoginSucceed = 0, kLoginFailed, kLogoutSucceed };

class ProtocolAds;
class ProtocolUser;

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(AdsResultCode code, const char* msg) = 0;
    virtual void onPlayerGetPoints(ProtocolAds* adsPlugin, int points) = 0;
};

class ShareResultListener {
public:
    virtual ~ShareResultListener() = default;
    virtual void onShareResult(ShareResultCode code, const char* msg) = 0;
};

class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onSocialResult(SocialRetCode code, const char* msg) = 0;
};

class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(ProtocolUser* userPlugin, UserActionResultCode code, const char* msg) = 0;
};

// Each protocol holds one listener (not owned) and delivers the plug-in's reports to it.
class ProtocolAds : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setAdsListener(AdsListener* listener) { m_listener = listener; }
    AdsListener* getAdsListener() const { return m_listener; }
    void onAdsResult(AdsResultCode code, const char* msg) {
        if (m_listener) m_listener->onAdsResult(code, msg);
    }
    void onPlayerGetPoints(int points) {
        if (m_listener) m_listener->onPlayerGetPoints(this, points);
    }

private:
    AdsListener* m_listener = nullptr;
};

class ProtocolShare : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setResultListener(ShareResultListener* listener) { m_listener = listener; }
    ShareResultListener* getResultListener() const { return m_listener; }
    void onShareResult(ShareResultCode code, const char* msg) {
        if (m_listener) m_listener->onShareResult(code, msg);
    }

private:
    ShareResultListener* m_listener = nullptr;
};

class ProtocolSocial : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setListener(SocialListener* listener) { m_listener = listener; }
    SocialListener* getListener() const { return m_listener; }
    void onSocialResult(SocialRetCode code, const char* msg) {
        if (m_listener) m_listener->onSocialResult(code, msg);
    }

private:
    SocialListener* m_listener = nullptr;
};

class ProtocolUser : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setActionListener(UserActionListener* listener) { m_listener = listener; }
    UserActionListener* getActionListener() const { return m_listener; }
    void onActionResult(UserActionResultCode code, const char* msg) {
        if (m_listener) m_listener->onActionResult(this, code, msg);
    }

private:
    UserActionListener* m_listener = nullptr;
};

}  // namespace plugin
