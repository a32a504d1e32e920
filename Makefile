# Entry points: `make run`, `make test`, `make test-debian13`, `make bench`, `make bench-load`, `make fuzz`, `make package`. Each installs what is missing first:
# `make run` and `make package` only what building and running need, and build only the program and its package;
# the others also what the tests and benchmarks use, and build those too.
BUILD     ?= build
ASAN      ?= build-asan
BUILDTYPE ?= RelWithDebInfo
WERROR    ?= OFF
JOBS      ?= $(shell nproc)
# Most tests wait on servers, displays and real time: twice as many as cores keep the cores busy.
TEST_JOBS ?= $(shell echo $$(( 2 * $(JOBS) )))
# In CI (CI=true) a skipped test fails the run: a missing install step must not hide.
SKIPS_FAIL ?= $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE  = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DTONARE_WERROR=$(WERROR)
# One build folder serves both: a folder that `make run` configured gets the tests when `make test` runs,
# and keeps them for a later `make run`, which still builds only the program.
CONFIGURE_TESTS = $(CONFIGURE) -DTONARE_TESTS=ON -DTONARE_SKIPS_FAIL=$(SKIPS_FAIL)

# `make bench-load`: seconds of note per run, and the ordinary user of the second pass.
LOAD_SECONDS ?= 60
LOAD_USER    ?= nobody
# PipeWire's ALSA plugin, unpacked from Debian's pipewire-alsa: the package itself
# conflicts with pulseaudio and cannot be installed beside it.
PW_CACHE     = $(BUILD)/cache/pipewire-alsa
PW_PLUGIN    = $(PW_CACHE)/usr/lib/$(shell dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)/alsa-lib/libasound_module_pcm_pipewire.so
LOAD_BENCH   = ./$(BUILD)/bench/tonare_load_bench --seconds $(LOAD_SECONDS) --pipewire-plugin $(abspath $(PW_PLUGIN))

.PHONY: run test test-debian13 bench bench-load fuzz package program build build-asan deps deps-run clean

deps-run:
	@scripts/install-deps --run

# The rest, after what building needs (never two apt-get runs at once).
deps: deps-run
	@scripts/install-deps

# The program alone: no GoogleTest, Google Benchmark or clang needed.
program: deps-run
	@$(CONFIGURE) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kurvil

build: deps
	@$(CONFIGURE_TESTS) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The same suite once more, every file built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the ThreadSanitizer run lives in the main build.
# The VM tier's kernel is fetched once, into the main build's folder.
build-asan: deps
	@$(CONFIGURE_TESTS) -B $(ASAN) -DTONARE_ASAN=ON -DTONARE_VM_KERNEL_CACHE=$(abspath $(BUILD))/vm-kernel >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

run: program
	./$(BUILD)/kurvil

# The whole suite in one build folder, then every skipped test with its reason.
suite = status=0; (cd $(1) && ctest --output-on-failure -j $(TEST_JOBS)) || status=$$?; tests/skips/report $(1); exit $$status

# Both suites run even when the first fails, so one run reports every failure.
test: build build-asan
	@status=0; ($(call suite,$(BUILD))) || status=1; ($(call suite,$(ASAN))) || status=1; exit $$status

# `make test` once more, as CI runs it, in a fresh clone of this commit inside a cached Debian 13
# root (tests/debian13/run), which installs what it needs here and there; needs root or sudo.
test-debian13:
	@tests/debian13/run

bench: build
	./$(BUILD)/bench/tonare_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

# The real program under stress-ng through private PulseAudio and PipeWire servers:
# dropouts, CPU and real-time per driver and load. Run as root, it runs once more
# as $(LOAD_USER), for whom real-time is refused.
bench-load: deps
	@$(CONFIGURE_TESTS) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kurvil tonare_load_bench
	@if [ ! -f $(PW_PLUGIN) ]; then \
		rm -rf $(PW_CACHE) && mkdir -p $(PW_CACHE) && \
		(cd $(PW_CACHE) && apt-get download -q pipewire-alsa >/dev/null && dpkg-deb -x pipewire-alsa_*.deb .); \
	fi
	$(LOAD_BENCH)
	@if [ "$$(id -u)" -eq 0 ]; then \
		echo "As $(LOAD_USER):"; \
		setpriv --reuid=$(LOAD_USER) --regid=$$(id -g $(LOAD_USER)) --clear-groups env HOME=/tmp $(LOAD_BENCH); \
	fi

# A fuzz target until stopped (Ctrl-C): FUZZ=engine_fuzz (the default) or
# FUZZ=instrument_fuzz or FUZZ=lv2_fuzz. Its corpus grows from its seeds in $(BUILD)/fuzz-corpus/$(FUZZ);
# a failing input lands in $(BUILD)/artifacts.
FUZZ       ?= engine_fuzz
FUZZ_SEEDS  = tests/fuzz/$(if $(filter instrument_fuzz,$(FUZZ)),instrument_corpus,$(if $(filter lv2_fuzz,$(FUZZ)),lv2_corpus,corpus))
fuzz: deps
	@$(CONFIGURE_TESTS) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target fuzz_targets
	@mkdir -p $(BUILD)/fuzz-corpus/$(FUZZ) $(BUILD)/artifacts
	@cp -n $(FUZZ_SEEDS)/* $(BUILD)/fuzz-corpus/$(FUZZ)/
	./$(BUILD)/tests/fuzz/clang/$(FUZZ) -max_len=512 -timeout=10 -artifact_prefix=$(BUILD)/artifacts/$(FUZZ)- $(BUILD)/fuzz-corpus/$(FUZZ)

# The Debian packages tonare_<version>_<arch>.deb (the program) and
# tonare-lv2_<version>_<arch>.deb (the LV2 plugin), left in this folder for
# `sudo apt install ./tonare_*.deb ./tonare-lv2_*.deb`.
# Only the program, the plugin and their installed files, then CPack on them (CMake's own
# `package` target would first build everything, the tests too in a folder that `make test` used).
# The maintainer comes from DEBFULLNAME and DEBEMAIL or git; without one, it stops here.
package: deps-run
	@packaging/maintainer >/dev/null
	@$(CONFIGURE) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kurvil tonare_desktop_files tonare_lv2 tonare_lv2_ui
	@rm -f $(BUILD)/tonare_*.deb $(BUILD)/tonare-lv2_*.deb
	@cd $(BUILD) && cpack -G DEB
	@cp $(BUILD)/tonare_*.deb $(BUILD)/tonare-lv2_*.deb .

clean:
	rm -rf $(BUILD) $(ASAN)
