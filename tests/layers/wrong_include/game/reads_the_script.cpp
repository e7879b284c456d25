// A game file that reaches into a host: the layer check must refuse it.
#include "platform/headless/script.h"
#include "services/pc.h"
