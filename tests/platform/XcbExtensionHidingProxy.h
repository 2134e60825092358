// An X display of its own in front of a real X server that answers "not
// present" when its clients ask for some extensions: what a client sees on a
// remote display or behind an X proxy without BIG-REQUESTS or MIT-SHM, which
// Xvfb cannot leave out by itself. Everything else passes through unchanged.
//
// Clients must speak little-endian (as every client on this machine does);
// the server is reached through its Unix socket, and the proxy listens on
// an abstract one, which XCB tries first for ":N".
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class XcbExtensionHidingProxy {
public:
    // `upstream` is ":N", the server behind; empty display() when the proxy
    // could not start.
    XcbExtensionHidingProxy(const std::string& upstream, std::vector<std::string> hidden);
    ~XcbExtensionHidingProxy();

    XcbExtensionHidingProxy(const XcbExtensionHidingProxy&) = delete;
    XcbExtensionHidingProxy& operator=(const XcbExtensionHidingProxy&) = delete;

    const std::string& display() const { return display_; }

private:
    struct Connection;
    int connectUpstream() const;
    void acceptLoop();
    void clientToServer(Connection& c);
    void serverToClient(Connection& c);

    std::string upstreamPath_;
    std::vector<std::string> hidden_;
    std::string display_;
    int listener_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
