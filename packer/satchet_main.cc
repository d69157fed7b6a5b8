#include "common/host.h"

int main() { host::Exit(0); }
