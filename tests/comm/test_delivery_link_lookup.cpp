// The link a delivery goes over, looked up by the screen's stored link
// number (CMOD).
#include "app/LinkType.h"
#include "comm/DeliveryLink.h"

#include <gtest/gtest.h>

namespace {

enum class WantedLink { None, Rs232, Rs485, Network, UsbDisk, Wifi };

WantedLink lookedUpLink(qint16 cmod)
{
    zx::ScreenRecord rec;
    rec.Type = cmod;
    const std::unique_ptr<zx::DeliveryLink> link = zx::deliveryLinkFor(zx::linkType(rec));
    if (!link)
        return WantedLink::None;
    if (const auto *serial = dynamic_cast<const zx::SerialLink *>(link.get()))
        return serial->bus() ? WantedLink::Rs485 : WantedLink::Rs232;
    if (dynamic_cast<const zx::NetworkLink *>(link.get()))
        return WantedLink::Network;
    if (dynamic_cast<const zx::UsbDiskLink *>(link.get()))
        return WantedLink::UsbDisk;
    if (dynamic_cast<const zx::WifiLink *>(link.get()))
        return WantedLink::Wifi;
    ADD_FAILURE() << "an implementation this test does not know, for " << cmod;
    return WantedLink::None;
}

TEST(DeliveryLinkLookup, EachStoredLinkNumberGetsItsImplementation)
{
    const struct {
        qint16 cmod;
        WantedLink want;
        bool waitsForReady;
        bool cardAnswers;
    } cases[] = {
        {0, WantedLink::Rs232, true, true},
        {1, WantedLink::Rs485, true, false}, // a bus of cards: nobody answers the start command
        {2, WantedLink::Network, true, true},
        {3, WantedLink::None, false, false}, // relay: the relay windows take the delivery over
        {4, WantedLink::UsbDisk, false, true}, // a file: no card to wait for
        {5, WantedLink::Wifi, true, true},
        {6, WantedLink::None, false, false}, // damaged files: nothing is opened
        {-1, WantedLink::None, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmod);
        EXPECT_EQ(lookedUpLink(c.cmod), c.want);
        const auto link = zx::deliveryLinkFor(zx::LinkType(c.cmod));
        if (link) {
            EXPECT_EQ(link->waitsForReady(), c.waitsForReady);
            EXPECT_EQ(link->cardAnswers(), c.cardAnswers);
        }
    }
}

} // namespace
