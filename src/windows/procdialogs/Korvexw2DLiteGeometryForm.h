#pragma once
void ShowCompactPanelModal();
