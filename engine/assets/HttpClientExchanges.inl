// The bookkeeping of exchanges that every HttpClient back end shares: finding, cancelling and
// dropping them by id. Included by each back end's source after it has defined its Exchange
// (each has its own transfer state and its own release()), so the two cannot drift apart.

namespace engine {

bool HttpClient::cancel(Id id) {
    for (auto it = m_exchanges.begin(); it != m_exchanges.end(); ++it) {
        if ((*it)->id == id) {
            release(**it);
            m_exchanges.erase(it);
            return true;
        }
    }
    return false;
}

bool HttpClient::afterDelivery(Id id, std::function<void()> then) {
    for (const std::unique_ptr<Exchange>& exchange : m_exchanges) {
        if (exchange->id == id) {
            exchange->then = std::move(then);
            return true;
        }
    }
    return false;
}

bool HttpClient::isPending(Id id) const {
    for (const std::unique_ptr<Exchange>& exchange : m_exchanges) {
        if (exchange->id == id) {
            return true;
        }
    }
    return false;
}

void HttpClient::cancelAll() {
    for (const std::unique_ptr<Exchange>& exchange : m_exchanges) {
        release(*exchange);
    }
    m_exchanges.clear();
}

}  // namespace engine
