#pragma once
// The frame around a reply body, as the peer receives it, for the tests that check a whole
// reply. GetInfoTest spells one whole reply out; the other tests build theirs here.

#include <string>

namespace testing_support {

// `body` in the reply frame; `content_length` is written as given, so each test states the
// length the peer must see.
inline std::string ReplyFrame(const std::string& body, int content_length) {
  return "POST /interface/xxxxx HTTP/1.1\r\n"
         "Host: www.opentravel.org\r\n"
         "Content-Type: text/xml encoding='UTF-8'; charset=utf-8\r\n"
         "Content-Length: " +
         std::to_string(content_length) +
         "\r\n"
         "\r\n"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
         "<soap:Header>\r\n"
         "</soap:Header>\r\n"
         "<soap:Body>\r\n" +
         body +
         "</soap:Body>\r\n"
         "</soap:Envelope>\r\n";
}

}  // namespace testing_support
