/*
 * Translates the routing program's code into the console's caption and its three visibility
 * switches. A code outside 1 to 5 gets the general caption with all three off, as does code 1
 * apart from its caption.
 */
#include "console/console_layout.h"

ConsoleLayout consoleLayout(int code) {
    switch (code) {
    case 1:
        return {QStringLiteral("Integração Pedidos Roteirizador"), false, false, false};
    case 2:
        return {QStringLiteral("Integração Pedidos - Visilog"), true, false, false};
    case 3:
        return {QStringLiteral("Integração Pedidos Pathfind"), true, true, false};
    case 4:
        return {QStringLiteral("Integração Pedidos Ravex 2.0"), true, true, true};
    case 5:
        return {QStringLiteral("Integração Pedidos Roadnet"), true, true, false};
    default:
        return {QStringLiteral("Integração Roteirização"), false, false, false};
    }
}
