#pragma once
// The XML service's interfaces, declared for headers that only pass pointers
// to them.
class IZXmlAttribute;
class IZXmlDocument;
class IZXmlElement;
class IZXmlParser;
