#pragma once
// The reactor threads run work that may throw (socket failures, a client's handler);
// whatever escapes it goes to Poco's error handler and the thread goes on.

#include <Poco/ErrorHandler.h>
#include <Poco/Exception.h>

#include <exception>

// Runs work; whatever it throws goes to Poco's error handler.
template <class Work>
void handingErrors(Work&& work) {
    try {
        work();
    } catch (Poco::Exception& e) {
        Poco::ErrorHandler::handle(e);
    } catch (std::exception& e) {
        Poco::ErrorHandler::handle(e);
    } catch (...) {
        Poco::ErrorHandler::handle();
    }
}
