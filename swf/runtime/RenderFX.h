#pragma once
// The player façade that owns a player and tells its host what scripts ask of it. This
// part is the host notification: fscommands from ActionScript 2 reach the façade's event
// listener.

namespace swf {

class RenderFX {
public:
    // What the host hears from the movie; the defaults do nothing.
    class EventListener {
    public:
        virtual ~EventListener();
        virtual void onFSCommand(const char* command, const char* args);
    };

    RenderFX();
    virtual ~RenderFX();
    RenderFX(const RenderFX&) = delete;
    RenderFX& operator=(const RenderFX&) = delete;

    // Null drops the notifications.
    void setEventListener(EventListener* listener) { m_listener = listener; }
    EventListener* getEventListener() const { return m_listener; }

    // An fscommand of the movie, for the listener.
    void notifyFSCommand(const char* command, const char* args);

private:
    EventListener m_defaultListener;
    EventListener* m_listener;
};

}  // namespace swf
