#include "services/StoreLinks.h"

namespace rl {
namespace {
constexpr const char* kPackageId = "dev.redline.redline";
}

std::string StoreAppLink() {
    return std::string("market://details?id=") + kPackageId;
}

std::string StoreWebLink() {
    return std::string("https://store.invalid/store/apps/details?id=") + kPackageId;
}

}  // namespace rl
