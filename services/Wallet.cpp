/*
 * Keeps one wallet per run context in a slot that owns it, so registering another destroys the one
 * before.
 */
#include "services/Wallet.h"

#include "platform/core/context.h"

namespace rl {
namespace {

struct WalletSlot {
    std::unique_ptr<Wallet> wallet;
};

WalletSlot& Slot() {
    return Context::Current().Service<WalletSlot>();
}

}  // namespace

Wallet* Wallet::Current() {
    return Slot().wallet.get();
}

void Wallet::Register(std::unique_ptr<Wallet> wallet) {
    Slot().wallet = std::move(wallet);
}

}  // namespace rl
