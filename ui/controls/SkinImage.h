#pragma once
// Skin pictures: files below "tav/picture/" in the folder of the library that
// loads them (each library links its own copy of the controls, so each looks
// beside itself). A picture that fails to load is left empty (null, size 0).
#include <QImage>

#include <string>

#include "common/WinTypes.h"

// Loads a picture file by full path; the picture's old content is dropped
// first. 1 on success, 0 otherwise.
int LoadImageFile(const std::wstring& path, QImage& picture);

// The full path of a skin picture name such as "realtime\cu_property_btn.jpg".
std::string SkinPicturePath(const std::string& name);

// Loads a skin picture by name. 1 on success, 0 otherwise.
int LoadSkinImage(const std::string& name, QImage& picture);

// Loads a skin picture and, when it carries an alpha channel, premultiplies
// its colours for alpha blending. 1 on success, 0 otherwise.
int LoadSkinImagePremultiplied(const std::string& name, QImage& picture);

// A skin picture to sit on a face of the colour `ground` (the tree windows'
// item pictures): pixels of exactly that colour become transparent. Null
// when the picture does not load.
QImage LoadSkinImageOnGround(const std::string& name, COLORREF ground);

// Each colour byte becomes colour * alpha / 255 (remainder dropped); the alpha
// byte stays. Pictures without an alpha channel are left as they are.
void PremultiplyAlpha(QImage& picture);
