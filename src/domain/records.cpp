/*
 * Turns stored numbers back into modes and kinds, and compares two agitation plans by the seconds
 * their common mode reads.
 */
#include "domain/records.h"

namespace tempiro {

AgitationMode agitation_mode_from(std::int64_t stored) {
    for (const auto& m : kModes)
        if (m.stored == stored) return m.mode;
    return kModes[0].mode;
}

ProcKind proc_kind_from(std::int64_t stored) {
    return stored == 1 ? ProcKind::Process : ProcKind::Development;
}

bool operator==(const AgitationPlan& a, const AgitationPlan& b) {
    if (a.Mode != b.Mode) return false;
    const AgitationMode m = a.Mode;
    // Two None plans are equal whatever seconds they hold, since that mode uses none.
    return (!uses(m, ParamInit) || a.InitSec == b.InitSec) &&
           (!uses(m, ParamEvery) || a.EverySec == b.EverySec) &&
           (!uses(m, ParamDur) || a.DurSec == b.DurSec) &&
           (!uses(m, ParamMid) || a.MidSec == b.MidSec);
}

} // namespace tempiro
