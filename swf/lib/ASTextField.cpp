#include "swf/lib/ASTextField.h"

#include "swf/core/Log.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

void ASTextField::ctor(const FunctionCall&) { logMsg("new TextField(): text fields are not available yet\n"); }

ASObject* ASTextField::newOp(Player*) {
    logMsg("TextField: text fields are not available yet\n");
    return nullptr;
}

void ASTextField::init(const FunctionCall&) {}

ASObject* textFieldInit(Player* player) {
    ASCppFunction* textField = new ASCppFunction(player, &ASTextField::ctor);
    textField->builtinMember(StringI("StyleSheet"), nativeFunctionValue(player, &ASStyleSheet::ctor));
    return textField;
}

}  // namespace swf
