#pragma once
// What a script listens to for the end of a Loader's load (class LoaderInfo of
// flash.display): an event dispatcher that knows its loader and, through it, the loaded
// content. The loader dispatches "complete" on it one root advance after the load.

#include "swf/core/ASEventDispatcher.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASLoader;

class ASLoaderInfo : public ASEventDispatcher {
public:
    explicit ASLoaderInfo(Player* player);
    ~ASLoaderInfo() override;

    bool is(int typeId) const override;
    // content (the loader's, null when the loader or the content is gone) and loader
    // (null once it is gone).
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    ASLoader* getLoader() const { return m_loader.get_ptr(); }
    void setLoader(ASLoader* loader) { m_loader = loader; }

    static ASObject* newOp(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);

private:
    weak_ptr<ASLoader> m_loader;
};

}  // namespace swf
