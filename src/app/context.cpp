#include "app/context.h"

#include "app/inhibitor.h"

namespace tempiro {

AppContext::AppContext(Clock& c, Sounds& s, Processes& p, Dialogs& d)
    : DisplaySession(c, s, d), processes(p) {
    // The machine stays awake while a step counts down.
    follow_countdown = [this](bool counting_down) { inhibitor_follow(*this, counting_down); };
}

} // namespace tempiro
