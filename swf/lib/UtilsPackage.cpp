// The package "flash.utils": the classes Timer and Dictionary and the functions getTimer
// and getDefinitionByName.

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Timer.h"
#include "swf/lib/ASDictionary.h"
#include "swf/lib/ASTimer.h"
#include "swf/lib/ClassName.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/lib/UtilsFunctions.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

// A flag of its own, because a start tick of 0 could not be told from a clock that has not
// started.
bool g_clockStarted = false;
int64_t g_clockStart = 0;

}  // namespace

void ASUtils::getTimer(const FunctionCall& call) {
    const int64_t now = timer::getMilliseconds();
    if (!g_clockStarted) {
        g_clockStarted = true;
        g_clockStart = now;
    }
    // On the first call both ticks are equal and the answer is 0. With a start of 1000, a later
    // tick of 1250 answers 250.
    call.result->setDouble(static_cast<double>(timer::ticksSinceAcrossWrap(g_clockStart, now)));
}

// The old start tick may stay, since the next getTimer overwrites it before reading it.
void ASUtils::restartTimerClock() { g_clockStarted = false; }

void ASUtils::getDefinitionByName(const FunctionCall& call) {
    // Set first, so that the return without a player already answers null.
    call.result->setObject(nullptr);
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    if (!player) return;
    String buffer;
    String package;
    String name;
    // The buffer holds the text of an argument that is no string, so it has to live until the
    // split is done.
    splitFullClassName(native::text(call, 0, buffer), package, name);
    call.result->setObject(player->getAS3Engine().findClass(package, name, true));
}

ASPackage* utilsInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.utils"));
    package->registerClass(ASTimer::createClass(player));
    package->registerClass(ASDictionary::createClass(player));
    package->registerFunction(String("getTimer"), nativeFunctionValue(player, &ASUtils::getTimer));
    package->registerFunction(String("getDefinitionByName"), nativeFunctionValue(player, &ASUtils::getDefinitionByName));
    return package;
}

}  // namespace swf
