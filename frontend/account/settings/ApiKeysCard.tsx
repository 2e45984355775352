import { RefreshCw } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useShallow } from "zustand/react/shallow";
import { providerInfo } from "../../agents";
import { Button } from "../../ui/Button";
import { DEFAULT_OLLAMA_BASE_URL, PROVIDER_FIELDS } from "../../store/credentials/providers";
import { logoutGridwren, refreshGridwrenApiKey } from "../../store/credentials/serviceToken";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { Badge, Card } from "./Card";
import { KeyBlock } from "./KeyBlock";
import { ModelListEditor } from "./ModelListEditor";
import { ModelSelect } from "./ModelSelect";

function GridwrenBlock() {
  const token = useApiKeysStore((s) => s.gridwrenApiKey);
  const model = useApiKeysStore((s) => s.selectedGridWrenModel);
  const setModel = useApiKeysStore((s) => s.setSelectedGridWrenModel);
  const [refreshing, setRefreshing] = useState(false);
  const refresh = async () => {
    setRefreshing(true);
    try {
      await refreshGridwrenApiKey();
      toast.success("Token refreshed successfully");
    } catch (error) {
      console.error("Failed to refresh token:", error);
      const message = error instanceof Error && error.message ? error.message : "Failed to refresh token. Please try logging in again.";
      toast.error(message);
    } finally {
      setRefreshing(false);
    }
  };
  return (
    <div className="flex flex-col gap-2" data-testid="key-gridwren">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-[13px] font-medium text-foreground">GridWrenn API</span>
        <Badge>text generation</Badge>
        <Badge tone="accent">managed</Badge>
      </div>
      {token ? (
        <div className="flex items-center gap-2">
          <span className="text-xs font-medium text-accent">API key active</span>
          <Button size="sm" onClick={() => void refresh()} disabled={refreshing}>
            <RefreshCw aria-hidden className={refreshing ? "size-3.5 animate-spin" : "size-3.5"} />
            {refreshing ? "Refreshing..." : "Refresh"}
          </Button>
          <Button size="sm" onClick={() => void logoutGridwren()}>
            Logout
          </Button>
        </div>
      ) : (
        <p className="text-xs text-muted-foreground">Sign in to get your API key</p>
      )}
      <p className="text-xs text-muted-foreground">GridWrenn provides managed access to Gemini models. Sign in to automatically receive your API key.</p>
      {token && <ModelSelect label="Model Selection" models={providerInfo("gridwren").models} value={model} onChange={setModel} />}
    </div>
  );
}

function OllamaBlock() {
  const { baseUrl, setBaseUrl, models, setModels, model, setModel } = useApiKeysStore(
    useShallow((s) => ({
      baseUrl: s.ollamaBaseUrl,
      setBaseUrl: s.setOllamaBaseUrl,
      models: s.ollamaModels,
      setModels: s.setOllamaModels,
      model: s.selectedOllamaModel,
      setModel: s.setSelectedOllamaModel,
    })),
  );
  const [draft, setDraft] = useState(baseUrl ?? "");
  const effective = baseUrl ?? DEFAULT_OLLAMA_BASE_URL;
  const changed = draft.trim() !== (baseUrl ?? "");
  return (
    <div className="flex flex-col gap-2" data-testid="key-ollama">
      <div className="flex items-center gap-2">
        <label htmlFor="ollama-base-url" className="text-[13px] font-medium text-foreground">
          Ollama
        </label>
        <Badge>text generation</Badge>
        <Badge tone="muted">local</Badge>
      </div>
      <div className="flex gap-2">
        <input
          id="ollama-base-url"
          value={draft}
          placeholder={DEFAULT_OLLAMA_BASE_URL}
          onChange={(e) => setDraft(e.target.value)}
          className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2 font-mono text-[13px] text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button variant="primary" disabled={!changed} onClick={() => void setBaseUrl(draft.trim() === "" ? null : draft.trim())}>
          Save
        </Button>
      </div>
      <p className="text-xs text-muted-foreground">
        Runs the agents on a model served by Ollama on this machine, at <span className="font-mono">{effective}</span>. No key is needed.
      </p>
      <ModelListEditor models={models} via="Ollama" onChange={setModels} />
      <ModelSelect label="Model Selection" models={models} value={model} onChange={setModel} />
    </div>
  );
}

/** The providers a user brings a key for, in the order the card shows them. */
const BRING_YOUR_OWN = ["gemini", "groq", "openai", "openrouter"] as const;
type KeyProvider = (typeof BRING_YOUR_OWN)[number];

interface KeyBlockText {
  label: string;
  placeholder: string;
  linkText: string;
  linkUrl: string;
  modelLabel: string;
  saveKey: "setGeminiApiKey" | "setGroqApiKey" | "setOpenAIApiKey" | "setOpenrouterApiKey";
  selectModel: "setSelectedGeminiModel" | "setSelectedGroqTextModel" | "setSelectedOpenAIModel" | "setSelectedOpenRouterModel";
  /** The user keeps this provider's model list, named in the editor's texts. */
  editsModels?: string;
}

const KEY_BLOCKS: Record<KeyProvider, KeyBlockText> = {
  gemini: {
    label: "Gemini API Key",
    placeholder: "Enter your Gemini API key",
    linkText: "Google AI Studio",
    linkUrl: "https://aistudio.google.com/app/apikey",
    modelLabel: "Model Selection",
    saveKey: "setGeminiApiKey",
    selectModel: "setSelectedGeminiModel",
  },
  groq: {
    label: "Groq API Key",
    placeholder: "Enter your Groq API key",
    linkText: "Groq Console",
    linkUrl: "https://console.groq.com/keys",
    modelLabel: "Text Generation Model",
    saveKey: "setGroqApiKey",
    selectModel: "setSelectedGroqTextModel",
  },
  openai: {
    label: "OpenAI API Key",
    placeholder: "Enter your OpenAI API key",
    linkText: "OpenAI Platform",
    linkUrl: "https://platform.openai.com/api-keys",
    modelLabel: "Model Selection",
    saveKey: "setOpenAIApiKey",
    selectModel: "setSelectedOpenAIModel",
  },
  openrouter: {
    label: "OpenRouter API Key",
    placeholder: "Enter your OpenRouter API key",
    linkText: "OpenRouter",
    linkUrl: "https://openrouter.ai/keys",
    modelLabel: "Model Selection",
    saveKey: "setOpenrouterApiKey",
    selectModel: "setSelectedOpenRouterModel",
    editsModels: "OpenRouter",
  },
};

export function ApiKeysCard() {
  const keys = useApiKeysStore(useShallow((s) => s));
  return (
    <Card title="API Keys" description="Manage your API keys for integrated services" label="API Keys">
      <GridwrenBlock />
      <div className="rounded-md border border-border bg-surface p-3 text-xs text-muted-foreground">
        <p className="mb-1 font-medium text-foreground">Bring Your Own API Key</p>
        <p>
          You can use your own API keys from Gemini, Groq, or OpenAI. When using your own keys, LLM requests are sent directly to the provider — they never pass through Grid
          Wren servers.
        </p>
        <p className="mt-1">Usage limits and quotas are subject to your own API key plan with each provider. You are responsible for any costs incurred through your API keys.</p>
      </div>
      {BRING_YOUR_OWN.map((provider) => {
        const block = KEY_BLOCKS[provider];
        const fields = PROVIDER_FIELDS[provider];
        const models = block.editsModels ? keys.openrouterModels : providerInfo(provider).models;
        return (
          <KeyBlock
            key={provider}
            id={provider}
            label={block.label}
            placeholder={block.placeholder}
            stored={keys[fields.credential]}
            onSave={keys[block.saveKey]}
            linkText={block.linkText}
            linkUrl={block.linkUrl}
          >
            {block.editsModels && <ModelListEditor models={keys.openrouterModels} via={block.editsModels} onChange={keys.setOpenrouterModels} />}
            <ModelSelect label={block.modelLabel} models={models} value={keys[fields.model]} onChange={keys[block.selectModel]} />
          </KeyBlock>
        );
      })}
      <OllamaBlock />
    </Card>
  );
}
