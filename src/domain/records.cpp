#include "domain/records.h"

namespace tempiro {

AgitationMode agitation_mode_from(std::int64_t stored) {
    switch (stored) {
    case 1:
        return AgitationMode::Continuous;
    case 2:
        return AgitationMode::Scheduled;
    default:
        return AgitationMode::None;
    }
}

ProcKind proc_kind_from(std::int64_t stored) {
    return stored == 1 ? ProcKind::Process : ProcKind::Development;
}

bool operator==(const AgitationPlan& a, const AgitationPlan& b) {
    if (a.Mode != b.Mode) return false;
    if (a.Mode != AgitationMode::Scheduled) return true;
    return a.InitSec == b.InitSec && a.EverySec == b.EverySec && a.DurSec == b.DurSec &&
           a.MidSec == b.MidSec;
}

} // namespace tempiro
