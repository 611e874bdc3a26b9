// The postgres tests over HTTP (route_over_http.cpp). Their fixtures sit in an unnamed namespace, as in
// their own file.
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#include "platform/cloud/postgres_test.cpp"
