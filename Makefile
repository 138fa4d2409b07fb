# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
# Both install what is missing, configure, build; run starts the program, test runs ctest.

DEBIAN_PACKAGES := g++ cmake ninja-build pkgconf ccache make \
	qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-qpa-plugins \
	libturbojpeg0-dev libjpeg-dev libpng-dev libtiff-dev libgif-dev libgraphicsmagick++1-dev qt6-multimedia-dev \
	qt6-translations-l10n fonts-dejavu-core libcups2-dev
# Only for the tests, which run a CUPS server of their own on a private socket with its
# command-line tools: `make run` never puts a print server on the user's machine.
TEST_PACKAGES := cups-daemon cups-client
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps test-deps configure build run test asan bench clean

# Installs what is missing of $(1).
define install_missing
	@missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEBIAN_PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/lumivane

# The build leaves hundreds of megabytes unwritten in the page cache: written out first, so that
# a test's own flush waits for its file, not for the build's.
test: build test-deps
	sync
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its
# own; on demand only (it takes several times as long as `make test`).
ASAN_DIR ?= build-asan
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer
asan: deps test-deps
	@[ -f $(ASAN_DIR)/build.ninja ] || cmake -S . -B $(ASAN_DIR) -G Ninja \
		-DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build $(ASAN_DIR) -j $(JOBS)
	# Freed memory goes back at once, not into the sanitizer's quarantine: the tests that watch
	# the memory a run gives back measure the program, not the sanitizer. What libraries keep for
	# good (tests/sanitizer/lsan.supp) is no leak of ours.
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=halt_on_error=1:quarantine_size_mb=0:allocator_release_to_os_interval_ms=0 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@echo "Benchmarks built in $(BUILD_DIR)/bench; see bench/README.md"

clean:
	rm -rf $(BUILD_DIR)
