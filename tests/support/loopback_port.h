// TCP ports on 127.0.0.1 for the servers tests start as processes of their own.
#pragma once

namespace test_support {

// A TCP port on 127.0.0.1 that nobody listens on right now (0 when none could be had). Another
// program may take it before the caller binds it, so a caller retries with a new one when its
// server cannot listen.
int FreeLoopbackPort();

// True when something accepts TCP connections on 127.0.0.1:port.
bool AcceptsConnections(int port);

}  // namespace test_support
