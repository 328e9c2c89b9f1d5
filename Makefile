# make test: installs what is missing, builds, runs every test.
# make run: installs what is missing, builds, starts the program.
# make bench: builds and runs the benchmarks; make pictures: takes the pictures of the windows.
# make sanitize: builds the program and the tests with AddressSanitizer and UndefinedBehavior-
# Sanitizer into $(SANITIZE_BUILD) and runs every test there; run it before landing a change.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench pictures sanitize clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

run: build
	$(BUILD)/tarvex

# Benchmarks are not part of the test pass. Every benchmark runs; a failed one fails the target.
bench: build
	@failed=""; for b in $(BUILD)/bench/*_bench; do $$b || failed="$$failed $$(basename $$b)"; done; \
	if [ -n "$$failed" ]; then echo "Failed benchmarks:$$failed"; exit 1; fi

# The pictures of windows the Picture tests take (not part of the test pass), into $(BUILD)/pictures.
pictures: build
	scripts/pictures $(BUILD)

# Any sanitizer report fails the test it happened in: undefined behaviour stops the program like an
# address fault does. The suppressions (tests/sanitize/) name only what lies inside the system's
# libraries, each with its reason. -O1 keeps the instrumented tests quick enough and the traces
# readable.
SANITIZE_FLAGS = -O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
SANITIZE_ENV = QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:suppressions=$(CURDIR)/tests/sanitize/ubsan.supp \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_BUILD_BENCH=OFF \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SANITIZE_FLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
