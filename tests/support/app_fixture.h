#pragma once
// The whole run on the doubles, for the tests of app/ (the start-up, the
// command dispatcher, the lock) and of the GTK windows' pure parts.
#include "app/context.h"
#include "fixtures.h"

namespace tempiro::test {

struct ContextFixture : ServicesFixture {
    RecordingProcesses processes;
    AppContext ctx{sv};

    void SetUp() override {
        ServicesFixture::SetUp();
        ctx.places = places;
    }
};

} // namespace tempiro::test
