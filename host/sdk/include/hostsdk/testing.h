#pragma once
// Test hooks of the stand-in; never included from src/.
