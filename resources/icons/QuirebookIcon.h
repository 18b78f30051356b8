#pragma once

#include <QIcon>

// The program's own icon, in every size that the desktop asks for.
QIcon quirebookIcon();
