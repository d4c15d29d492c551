#pragma once
// The protocols that report results to listeners, and the listener interfaces.
//
// A protocol holds its listener in a ListenerSlot, and a listener knows every slot it is
// installed in: whichever of the two dies first unhooks the other, so no report reaches a
// deleted listener and no listener points at a deleted protocol.

#include <string>
#include <vector>

#include "platform/plugin/PluginProtocol.h"

namespace plugin {

enum AdsResultCode { kAdsReceived = 0, kAdsShown, kAdsDismissed, kPointsSpendSucceed, kPointsSpendFailed, kNetworkError, kUnknownError };
enum ShareResultCode { kShareSuccess = 0, kShareFail, kShareCancel, kShareTimeOut };
enum SocialRetCode { kScoreSubmitSucceed = 1, kScoreSubmitfail, kAchUnlockSucceed, kAchUnlockFail };
enum UserActionResultCode { kLoginSucceed = 0, kLoginFailed, kLogoutSucceed };

class ProtocolAds;
class ProtocolUser;
class ListenerSlotBase;

// Base of the listener interfaces: the slots it is installed in.
class InstalledListener {
public:
    InstalledListener() = default;
    InstalledListener(const InstalledListener&) = delete;
    InstalledListener& operator=(const InstalledListener&) = delete;
    // Leaves every slot that still holds it.
    virtual ~InstalledListener();

    size_t installedCount() const { return m_slots.size(); }

private:
    friend class ListenerSlotBase;
    std::vector<ListenerSlotBase*> m_slots;
};

// One protocol's listener (not owned).
class ListenerSlotBase {
public:
    ListenerSlotBase() = default;
    ListenerSlotBase(const ListenerSlotBase&) = delete;
    ListenerSlotBase& operator=(const ListenerSlotBase&) = delete;
    ~ListenerSlotBase() { set(nullptr); }

protected:
    void set(InstalledListener* listener);
    InstalledListener* listener() const { return m_listener; }

private:
    friend class InstalledListener;
    InstalledListener* m_listener = nullptr;
};

template <class Listener>
class ListenerSlot : public ListenerSlotBase {
public:
    void set(Listener* listener) { ListenerSlotBase::set(listener); }
    Listener* get() const { return static_cast<Listener*>(listener()); }
};

class AdsListener : public InstalledListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(AdsResultCode code, const char* msg) = 0;
    virtual void onPlayerGetPoints(ProtocolAds* adsPlugin, int points) = 0;
};

class ShareResultListener : public InstalledListener {
public:
    virtual ~ShareResultListener() = default;
    virtual void onShareResult(ShareResultCode code, const char* msg) = 0;
};

class SocialListener : public InstalledListener {
public:
    virtual ~SocialListener() = default;
    virtual void onSocialResult(SocialRetCode code, const char* msg) = 0;
};

class UserActionListener : public InstalledListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(ProtocolUser* userPlugin, UserActionResultCode code, const char* msg) = 0;
};

// Each protocol holds one listener (not owned) and delivers the plug-in's reports to it.
class ProtocolAds : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setAdsListener(AdsListener* listener) { m_listener.set(listener); }
    AdsListener* getAdsListener() const { return m_listener.get(); }
    void onAdsResult(AdsResultCode code, const char* msg) {
        if (auto* listener = m_listener.get()) listener->onAdsResult(code, msg);
    }
    void onPlayerGetPoints(int points) {
        if (auto* listener = m_listener.get()) listener->onPlayerGetPoints(this, points);
    }

private:
    ListenerSlot<AdsListener> m_listener;
};

class ProtocolShare : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setResultListener(ShareResultListener* listener) { m_listener.set(listener); }
    ShareResultListener* getResultListener() const { return m_listener.get(); }
    void onShareResult(ShareResultCode code, const char* msg) {
        if (auto* listener = m_listener.get()) listener->onShareResult(code, msg);
    }

private:
    ListenerSlot<ShareResultListener> m_listener;
};

class ProtocolSocial : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setListener(SocialListener* listener) { m_listener.set(listener); }
    SocialListener* getListener() const { return m_listener.get(); }
    void onSocialResult(SocialRetCode code, const char* msg) {
        if (auto* listener = m_listener.get()) listener->onSocialResult(code, msg);
    }

private:
    ListenerSlot<SocialListener> m_listener;
};

class ProtocolUser : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;
    void setActionListener(UserActionListener* listener) { m_listener.set(listener); }
    UserActionListener* getActionListener() const { return m_listener.get(); }
    void onActionResult(UserActionResultCode code, const char* msg) {
        if (auto* listener = m_listener.get()) listener->onActionResult(this, code, msg);
    }

private:
    ListenerSlot<UserActionListener> m_listener;
};

}  // namespace plugin
