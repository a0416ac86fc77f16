# Tempiro — the two everyday commands:
#   make run     install what is missing, build, start Tempiro on its default database
#   make check   install what is missing, build, run every test
#
# Two build trees:
#   $(BUILD)  g++, RelWithDebInfo: the program, the headless suite in both
#             locales, the GTK layer's tests, the end-to-end and reliability
#             tests, the benchmarks and the package
#   $(SAN)    clang with AddressSanitizer, UndefinedBehaviorSanitizer and the
#             fuzzer's coverage: the headless suite under the sanitizers and
#             every fuzz target, from the same objects
BUILD    ?= build
SAN      ?= build-san
WERROR   ?= OFF
SPEECH   ?= AUTO
JOBS     ?= $(shell nproc)
# Tests of the real program mostly wait on it: more of them than cores.
TEST_JOBS ?= $(shell n=$(JOBS); [ $$n -lt 4 ] && n=4; echo $$n)
FUZZ_SECONDS ?= 60
# make fuzz-short (and so make check): the whole fuzz run, shared out
# between the targets and the cores.
FUZZ_SHORT_SECONDS ?= 50
STAGE_LOG ?= $(CURDIR)/$(BUILD)/stage-times.txt
export STAGE_LOG

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPIRO_WERROR=$(WERROR) -DTEMPIRO_SPEECH=$(SPEECH)
SAN_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run check check-release check-san san test test-headless \
        test-asan test-e2e bench fuzz fuzz-short format clean

all: build

deps:
	@scripts/install-deps --check || scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tempiro

test: build
	ctest --test-dir $(BUILD) -j $(TEST_JOBS) --output-on-failure

test-headless: build
	ctest --test-dir $(BUILD) -L headless -j $(JOBS) --output-on-failure

test-e2e: build
	ctest --test-dir $(BUILD) -L e2e -j $(TEST_JOBS) --output-on-failure

$(SAN)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SAN) $(CMAKE_FLAGS) \
	  -DTEMPIRO_FUZZ=ON -DTEMPIRO_GUI=OFF -DTEMPIRO_BENCH=OFF

san: deps $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS)

test-asan: san
	$(SAN_ENV) ctest --test-dir $(SAN) -L headless -j $(JOBS) --output-on-failure

fuzz: san
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzzers $(SAN)

fuzz-short: san
	FUZZ_TOTAL_SECONDS=$(FUZZ_SHORT_SECONDS) scripts/run-fuzzers $(SAN)

# Everything, in two lines side by side once the program is built: the
# release tree's tests (which mostly wait on the program under Xvfb), and
# the sanitizer tree's build, suite and fuzzing, at a lower priority so as
# not to slow the program under test. Each part prints its time.
check: configure
	@mkdir -p $(BUILD) && rm -f $(STAGE_LOG)
	@scripts/stage build-release cmake --build $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory -j2 --output-sync=target check-release check-san; \
	  status=$$?; echo "make check, times:"; cat $(STAGE_LOG); exit $$status

check-release:
	@scripts/stage tests-release ctest --test-dir $(BUILD) -j $(TEST_JOBS) --output-on-failure

check-san: deps $(SAN)/build.ninja
	@scripts/stage build-san nice -n 10 cmake --build $(SAN) -j $(JOBS)
	@$(SAN_ENV) scripts/stage tests-asan nice -n 10 \
	  ctest --test-dir $(SAN) -L headless -j $(JOBS) --output-on-failure
	@FUZZ_TOTAL_SECONDS=$(FUZZ_SHORT_SECONDS) scripts/stage fuzz-short nice -n 10 \
	  scripts/run-fuzzers $(SAN)

bench: build
	bench/run $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN)
