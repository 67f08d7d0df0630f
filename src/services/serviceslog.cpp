/*
 * Defines both categories with info level as the lowest message level enabled.
 */
#include "services/serviceslog.h"

Q_LOGGING_CATEGORY(lumoraServices, "lumora.services", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoraSingleApplication, "lumora.singleapplication", QtInfoMsg)
