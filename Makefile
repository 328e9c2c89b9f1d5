# make test: installs what is missing, builds, runs every test.
# make run: installs what is missing, builds, starts the program.
# make bench: builds and runs the benchmarks; make pictures: takes the pictures of the windows.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench pictures clean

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

clean:
	rm -rf $(BUILD)
