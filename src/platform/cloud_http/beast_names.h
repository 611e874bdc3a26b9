#pragma once
// The short names the server and the desktop's HTTP transport use for Boost.Asio and Boost.Beast.
#include <boost/asio.hpp>
#include <boost/beast/http.hpp>

namespace arbook::cloud::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

}  // namespace arbook::cloud::http
