#include "tests/support/PollUntil.h"

template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs) {
    return PollUntil(condition, timeoutMs, 1);
}
