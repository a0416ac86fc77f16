// The agitation summary text belongs to the timer's agitation module. While
// that module is not in this tree, the tests link against this stand-in,
// which spells the plan out so that tests can compare summaries of plans
// without depending on the real wording. It vanishes by itself once
// timer/agitation.cpp exists, and being weak it never hides the real one.
#if !__has_include("timer/agitation.cpp")
#include "timer/agitation.h"

namespace tempiro {

__attribute__((weak)) std::string agitation_summary(const AgitationPlan& p) {
    return "plan " + std::to_string(p.Mode) + "/" + std::to_string(p.InitSec) + "/" +
           std::to_string(p.EverySec) + "/" + std::to_string(p.DurSec) + "/" +
           std::to_string(p.MidSec);
}

} // namespace tempiro
#endif
