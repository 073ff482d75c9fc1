// Fixtures shared by the QtTest cases.
#pragma once
