#pragma once
// Text input: the shell's text insert, delete and get entries reach the delegate that has
// attached itself to the input method (the focused text field).

#include <string>
#include <vector>

namespace engine {

class IMEDelegate {
public:
    virtual ~IMEDelegate();
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return true; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, int len) { (void)text, (void)len; }
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return ""; }

protected:
    IMEDelegate();
};

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    void removeAllDelegates();
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* attachedDelegate() const { return m_attached; }

    void dispatchInsertText(const char* text, int len);
    void dispatchDeleteBackward();
    // The attached delegate's text, or "" when none is attached.
    const char* getContentText();

private:
    std::vector<IMEDelegate*> m_delegates;
    IMEDelegate* m_attached = nullptr;
};

}  // namespace engine
