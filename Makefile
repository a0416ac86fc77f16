# Tempiro — the two everyday commands:
#   make run     install what is missing, build, start Tempiro on its default database
#   make check   install what is missing, build, run every test
BUILD    ?= build
ASAN     ?= build-asan
FUZZDIR  ?= build-fuzz
WERROR   ?= OFF
SPEECH   ?= AUTO
JOBS     ?= $(shell nproc)
FUZZ_SECONDS ?= 60

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPIRO_WERROR=$(WERROR) -DTEMPIRO_SPEECH=$(SPEECH)

.PHONY: all deps configure build run check test-headless test-asan test-e2e bench fuzz fuzz-short format clean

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

test-headless: build
	ctest --test-dir $(BUILD) -L headless --output-on-failure

test-e2e: build
	ctest --test-dir $(BUILD) -L e2e --output-on-failure

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(CMAKE_FLAGS) -DTEMPIRO_SANITIZE=ON -DTEMPIRO_GUI=OFF -DTEMPIRO_BENCH=OFF

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) -L headless --output-on-failure

$(FUZZDIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTEMPIRO_FUZZ=ON -DTEMPIRO_GUI=OFF -DTEMPIRO_TESTS=OFF -DTEMPIRO_BENCH=OFF

fuzz: deps $(FUZZDIR)/build.ninja
	cmake --build $(FUZZDIR) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzzers $(FUZZDIR)

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=10

check: build
	$(MAKE) fuzz-short
	$(MAKE) test-asan
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: build
	bench/run $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZDIR)
