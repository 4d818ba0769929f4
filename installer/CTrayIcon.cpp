// CTrayIcon: holds its fields only.
#include "CTrayIcon.h"

CTrayIcon::CTrayIcon() : m_bVisible(0), m_bHidden(0), m_bRemoved(0) {}

CTrayIcon::~CTrayIcon() {}
