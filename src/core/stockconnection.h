#pragma once
// The shared connection to the sales and stock database (connections().cnGax). The windows
// that read stock share one open connection: each acquires it while it needs it and releases
// it afterwards; the first acquire opens it on settings().gaxConnStr, the last release closes it
// (a connection that was already open when the first hold was taken stays open).
#include <memory>

namespace db {
class Connection;
}

namespace core {

// Opens the connection when no window holds it yet; throws vb::Error when it cannot be opened
// (and then holds nothing).
std::shared_ptr<db::Connection> acquireStockConnection();
// Gives one hold back; the last one closes the connection. Extra releases do nothing.
void releaseStockConnection();
// Holds taken and not given back.
int stockConnectionHolds();

// Holds the connection for its own lifetime.
class StockConnectionHold {
public:
    StockConnectionHold() : cn_(acquireStockConnection()) {}
    ~StockConnectionHold() { releaseStockConnection(); }
    StockConnectionHold(const StockConnectionHold &) = delete;
    StockConnectionHold &operator=(const StockConnectionHold &) = delete;
    const std::shared_ptr<db::Connection> &connection() const { return cn_; }

private:
    std::shared_ptr<db::Connection> cn_;
};

} // namespace core
