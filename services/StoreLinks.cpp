/*
 * Passes both link requests on to JAds, keeping nothing itself.
 */
#include "services/StoreLinks.h"

#include "ads/JAds.h"

namespace rl {

std::string StoreAppLink() {
    return JAds::StoreAppLinkFor();
}

std::string StoreWebLink() {
    return JAds::StoreWebLinkFor();
}

}  // namespace rl
