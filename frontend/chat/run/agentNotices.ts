// The agents' notices ("Agent is working on your request..." and its outcome)
// shown as the app's toasts, replaced by id as the run goes on.
import { toast } from "sonner";
import { setAgentNotifier, type Notifier } from "../../agents";

export const toastNotifier: Notifier = {
  loading: (title, o) => void toast.loading(title, { id: o?.id, description: o?.description, duration: o?.duration }),
  success: (title, o) => void toast.success(title, { id: o?.id, description: o?.description, duration: o?.duration }),
  error: (title, o) => void toast.error(title, { id: o?.id, description: o?.description, duration: o?.duration }),
  dismiss: (id) => void toast.dismiss(id),
};

export function showAgentNotices(): () => void {
  setAgentNotifier(toastNotifier);
  return () => setAgentNotifier(null);
}
