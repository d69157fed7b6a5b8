// Quellin: not built yet; it only says so and ends with exit status 255.
#include "common/host.h"

int main() {
  host::ConsoleLine("Quellin is not part of this build yet.");
  host::Exit(255);
}
