#pragma once

class QWidget;

// Black behind `widget`: between tiles and around each picture.
void paintBlack(QWidget* widget);
