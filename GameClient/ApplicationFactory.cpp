// The application object the main loop creates: the game client with the product's children.
#include "GameClient/Client/GameClient.h"
#include "GameClient/Client/ProductChildFactory.h"

xApplication* xCreateApplication()
{
    static ProductChildFactory factory;
    return GameClient::Create(factory);
}
