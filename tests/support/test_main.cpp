// The suite runs under the locale of its environment (C.UTF-8 and
// fr_FR.UTF-8 in ctest), the way GTK sets it for the real program.
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
