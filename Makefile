# Morvit: `make` builds everything into build/, `make test` builds and runs
# every test of every host build, `make demo` runs the example catalogue
# through the command line. `make deps` installs what is missing.

BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKEFLAGS ?=
PACKAGES  := cmake g++ libicu-dev nlohmann-json3-dev libcli11-dev libgtest-dev libbenchmark-dev

.PHONY: all test demo deps asan clean

all: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKEFLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The example catalogue: a prototype run over a comma-delimited file, the
# story printed on standard output.
demo: all
	$(BUILD)/morvit-host import --prototype examples/catalogue.txt --data examples/catalogue.csv --print

# One sanitizer build (ASan + UBSan) of the host-8 tests.
asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DMORVIT_SANITIZE=ON \
	      -DMORVIT_HOSTS=8 -DMORVIT_BENCH=OFF $(CMAKEFLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Installs the Debian packages the project uses, when some are absent.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then \
	    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages:$$missing"; \
	    echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

clean:
	rm -rf $(BUILD) $(BUILD)-asan
