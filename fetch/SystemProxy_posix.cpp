#include "fetch/SystemProxy.h"

// Linux keeps no proxy setting of its own apart from the environment, which ProxyRoute
// reads.
TSystemProxy SystemProxy::Read()
{
    return {};
}
