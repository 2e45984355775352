import { useShallow } from "zustand/react/shallow";
import { Select } from "../../ui/Select";
import { isProviderId, type ProviderId } from "../../store/credentials/providers";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../store/credentials/useProviderStore";
import { Card } from "./Card";

const present = (v: string | null) => typeof v === "string" && v.trim() !== "";

export function ProviderSettingsCard() {
  const keys = useApiKeysStore(useShallow((s) => ({ gridwren: s.gridwrenApiKey, gemini: s.geminiApiKey, openai: s.openaiApiKey, groq: s.groqApiKey, openrouter: s.openrouterApiKey })));
  const provider = useProviderStore((s) => s.textGenerationProvider);
  const setProvider = useProviderStore((s) => s.setTextGenerationProvider);
  const options: { value: ProviderId; label: string; disabled: boolean }[] = [
    { value: "gridwren", label: present(keys.gridwren) ? "GridWrenn" : "GridWrenn (Not signed in)", disabled: !present(keys.gridwren) },
    { value: "gemini", label: present(keys.gemini) ? "Gemini" : "Gemini (No API Key)", disabled: !present(keys.gemini) },
    { value: "openai", label: present(keys.openai) ? "OpenAI" : "OpenAI (No API Key)", disabled: !present(keys.openai) },
    { value: "groq", label: present(keys.groq) ? "Groq" : "Groq (No API Key)", disabled: !present(keys.groq) },
    { value: "openrouter", label: present(keys.openrouter) ? "OpenRouter" : "OpenRouter (No API Key)", disabled: !present(keys.openrouter) },
    { value: "ollama", label: "Ollama", disabled: false },
  ];
  return (
    <Card title="Provider Settings" description="Configure your default AI providers for different use cases" label="Provider Settings">
      <div className="flex flex-col gap-2">
        <h3 className="text-[13px] font-medium text-foreground">Text Generation</h3>
        <Select
          label="Provider"
          placeholder="Select provider"
          value={provider ?? "none"}
          options={[{ value: "none", label: "None" }, ...options]}
          onChange={(v) => setProvider(isProviderId(v) ? v : null)}
          className="max-w-xs"
        />
        <p className="text-xs text-muted-foreground" data-testid="provider-note">
          {provider ? "Used for: Chat conversations and title generation" : "Configure API keys above to enable provider selection"}
        </p>
      </div>
    </Card>
  );
}
