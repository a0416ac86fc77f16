// The suite runs under the locale of its environment (C.UTF-8 and
// fr_FR.UTF-8 in ctest), the way GTK sets it for the real program.
#include <clocale>
#include <ctime>
#include <glib.h>
#include <gtest/gtest.h>

// Failing statements are logged by design; the tests provoke many of them.
static void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Instants are UTC and shown in local time: the suite reads them in UTC,
    // and the tests of the local reading name their own zone.
    g_setenv("TZ", "UTC", TRUE);
    tzset();
    if (!g_getenv("TEMPIRO_TEST_VERBOSE"))
        g_log_set_handler("tempiro", G_LOG_LEVEL_WARNING, quiet, nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
