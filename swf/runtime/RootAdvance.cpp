// The root's frame clock: whether a movie frame is due, the first frame's start-up of the
// root movie, the stage advance, the flash variables and the pacing of the player's
// collector.

#include <cmath>
#include <cstring>

#include "swf/core/ASObject.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Random.h"
#include "swf/core/Timer.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/runtime/StandardMember.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

constexpr float kMinFrameRate = 1.0f;
constexpr float kMaxFrameRate = 120.0f;

}  // namespace

// The definition's rate wins when there is one; otherwise the rate is the inverse of the stored
// period.
float Root::getFrameRate() const {
    MovieDefImpl* movie = m_movie.get_ptr();
    return movie ? movie->getFrameRate() : 1.0f / m_framePeriod;
}

void Root::setFrameRate(float framesPerSecond) {
    // Written so that NaN is refused too.
    if (!(framesPerSecond >= kMinFrameRate && framesPerSecond <= kMaxFrameRate)) return;
    // Both are written because advance is timed by the period while getFrameRate reads the
    // definition.
    m_framePeriod = 1.0f / framesPerSecond;
    if (MovieDefImpl* movie = m_movie.get_ptr()) movie->setFrameRate(framesPerSecond);
}

int Root::getMovieVersion() const {
    MovieDefImpl* movie = m_movie.get_ptr();
    return movie ? movie->getVersion() : 0;
}

void Root::setFlashVars(const String& flashVars) {
    Character* movie = getRootMovie();
    if (!movie) return;
    smart_ptr<Character> hold(movie);
    // Names and values are taken verbatim, and an '=' inside a value belongs to it: "a=1=2,b=3"
    // sets a to "1=2" and b to "3".
    const char* cursor = flashVars.c_str();
    while (*cursor) {
        const char* equals = std::strchr(cursor, '=');
        if (!equals) return;
        const char* value = equals + 1;
        const char* comma = std::strchr(value, ',');
        const char* valueEnd = comma ? comma : value + std::strlen(value);
        const StringI name(String(cursor, static_cast<int>(equals - cursor)));
        ASValue text;
        text.setString(String(value, static_cast<int>(valueEnd - value)));
        const as_standard_member member = getStandardMemberID(name);
        // A name that is no standard member, or one the movie does not accept as such, is set as
        // an ordinary member.
        if (member < 0 || !movie->setStandardMember(member, text)) movie->setMemberByName(name, text);
        if (!comma) return;
        cursor = comma + 1;
    }
}

void Root::advance(float deltaSeconds, bool fixedStep) {
    smart_ptr<Root> hold(this);
    Player* player = getPlayer();
    if (!player) return;
    smart_ptr<Player> holdPlayer(player);
    // One run for what the whole advance places, timers and constructors included.
    PlacementBudget budget;
    player->getLimits().beginAdvance();

    m_listener.advance(deltaSeconds);
    m_localConnections.update(player);
    m_loaderManager.advance();

    m_frameTime += deltaSeconds;
    m_collectorCountdown -= deltaSeconds;
    int64_t now = timer::getMilliseconds();
    // No frame is due, so this call only sweeps; marking waits for a frame, though its countdown
    // keeps running. The accumulated time starts at 1 second, which makes the first call due for
    // periods up to that length.
    if (m_frameTime < m_framePeriod) {
        player->clearGarbage(now + m_collectorBudget);
        return;
    }

    random::nextRandom();
    // The variables are in place before the init actions and the constructor run, so both can read
    // them.
    if (!m_firstFrameDone) setFlashVars(player->getFlashVars());
    // With 1.25 s accumulated and a period of 0.5 s, fixedStep runs two stage advances of 0.5 s
    // and leaves 0.25 s. Otherwise one advance receives the whole deltaSeconds, and the remaining
    // 0.75 s is cut to 0.25 s by the fmod below.
    while (m_frameTime >= m_framePeriod) {
        smart_ptr<Character> movie(getRootMovie());
        if (!m_firstFrameDone && movie && movie->is(AS_SPRITE)) {
            SpriteInstance* sprite = static_cast<SpriteInstance*>(movie.get_ptr());
            sprite->doInitActions();
            if (player->isAS3())
                sprite->invokeConstructor();
            else
                sprite->construct();
        }
        smart_ptr<ASObject> stage(getStage());
        if (stage) stage->advance(fixedStep ? m_framePeriod : deltaSeconds);
        if (!m_firstFrameDone) {
            // Set before onLoad runs, so a display or advance reached from that handler does not
            // repeat the start-up.
            m_firstFrameDone = true;
            if (movie) movie->onEvent(EventId(EventId::LOAD));
        }
        m_frameTime -= m_framePeriod;
        if (!fixedStep) break;
    }

    // The clock is read again so that the time the scripts took does not use up the sweep's
    // budget.
    now = timer::getMilliseconds();
    const int64_t deadline = now + m_collectorBudget;
    // A movie that allocates faster than the slices sweep gets a whole collection in this
    // frame; ordinary movies keep the periodic marking and the sliced sweep.
    const bool outgrown = m_collectorInterval > 0 && player->hasOutgrownCollection(m_collectorFloor);
    // An outgrown heap marks at once, whatever the countdown says, so finishCollection below has a
    // freshly opened collection to complete.
    if (m_collectorInterval > 0 && (m_collectorCountdown <= 0 || outgrown)) {
        beginCollection();
        m_collectorCountdown = static_cast<float>(m_collectorInterval / 1000.0);
    }
    m_frameTime = static_cast<float>(std::fmod(double(m_frameTime), double(m_framePeriod)));
    if (outgrown)
        player->finishCollection();
    else
        player->clearGarbage(deadline);
}

}  // namespace swf
