#pragma once
// The pictures of the output tool button, one per image index of the default letters
// (OutputDestinationImageIndex): a small tile in the destination's colour with its letter.

#include <QIcon>

QIcon OutputDestinationPicture(int ImageIndex);
