#pragma once
// What a page's field gives the record: the decoder's own text while the
// operator left it as shown (spaces and all, so an untouched field changes
// nothing), else what the operator typed without the spaces around it.
#include <string>

class QLineEdit;

std::string FieldText(const QLineEdit& edit, const std::string& listed);
